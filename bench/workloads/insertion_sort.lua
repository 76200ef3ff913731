-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local n = io.read("*n")
local a = {}
local x = 1
for i = 1, n do x = (x * 13 + 7) % 1009; a[i] = x * 10 + i % 10 end
for i = 2, n do
  local v = a[i]
  local j = i - 1
  while j > 0 and a[j] > v do
    a[j + 1] = a[j]
    j = j - 1
  end
  a[j + 1] = v
end
print("RIS", a[1], a[math.floor(n / 2)], a[n])
