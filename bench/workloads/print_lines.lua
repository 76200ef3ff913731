-- With locals; the benchmark removes "local " to get the form of the T-Code (globals).
local N
N = io.read("*n")
for I = 1, N do io.write("RIGA ", I, " DI ", N, "\n") end
print("RIS", N)
