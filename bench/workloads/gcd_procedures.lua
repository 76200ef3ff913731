-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local function resto(a, b) return a - math.floor(a / b) * b end
local function mcd(a, b)
  while b > 0 do
    a, b = b, resto(a, b)
  end
  return a
end
local n = io.read("*n")
local s = 0
for i = 1, n do
  for j = 1, n do
    if mcd(i, j) == 1 then s = s + 1 end
  end
end
print("RIS", s)
