-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local n = io.read("*n")
local c = 0
for y = 0, n - 1 do
  local b = y * 2 / n - 1
  for x = 0, n - 1 do
    local a = x * 3 / n - 2
    local u, v, k = 0, 0, 0
    while k < 50 and u * u + v * v < 4 do
      u, v = u * u - v * v + a, 2 * u * v + b
      k = k + 1
    end
    c = c + k
  end
end
print("RIS", c)
