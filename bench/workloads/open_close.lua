-- With locals; the benchmark removes "local " to get the form of the T-Code (globals).
local N
N = io.read("*n")
for I = 1, N do
  f = io.open("F" .. I .. ".TXT", "w")
  f:write(" ", I, " \r\n")
  f:close()
end
print("RIS", N)
