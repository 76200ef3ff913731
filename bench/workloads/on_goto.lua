-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local n = io.read("*n")
local x, a, s = 1, 7, 0
local floor = math.floor
for i = 1, n do
  x = (x * 13 + 7) % 1009
  local k = x % 4
  if k == 0 then a = a + x
  elseif k == 1 then a = a * 2
  elseif k == 2 then a = a - 3
  else a = floor(a / 2) end
  if x % 2 == 0 then
    if a > 30000 then a = a - 30000 end
  else
    if a < 0 then a = a + 30000 end
  end
  s = s + a
end
print("RIS", s, a)
