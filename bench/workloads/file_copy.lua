-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local n = io.read("*n")
local out = io.open("NUMERI.TXT", "w")
for i = 1, n do out:write(" ", i, "  ", i % 97, " \r\n") end
out:close()
local inp = io.open("NUMERI.TXT", "r")
local copy = io.open("COPIA.TXT", "w")
local s, l, a = 0, 0, 0
while true do
  local x, y = inp:read("n", "n")
  if not x then break end
  a = x
  l = l + 1
  s = s + y
  copy:write("RIGA ", l, "  ", a + y, " \r\n")
end
inp:close()
copy:close()
print("RIS", l, s, a)
