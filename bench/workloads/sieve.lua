-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local n = io.read("*n")
local f = {}
local m, c = 10000, 0
for k = 1, n do
  for i = 2, m do f[i] = 0 end
  for i = 2, m do
    if f[i] == 0 then
      c = c + 1
      for j = i * i, m, i do f[j] = 1 end
    end
  end
end
print("RIS", c)
