-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local N
N = io.read("*n")
for I = 1, N do
  f = io.open("F" .. I .. ".TXT", "w")
  f:write(" ", I, " \r\n")
  f:close()
end
print("RIS", N)
