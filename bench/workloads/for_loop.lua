-- With locals; the benchmark removes "local " to get the form of the T-Code (globals).
local N, X
N = io.read("*n")
X = 0
for I = 1, N do X = X + I * 2 end
print("RIS", X)
