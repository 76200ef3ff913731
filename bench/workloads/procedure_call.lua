-- With locals; the benchmark removes "local " to get the form of the T-Code (globals).
local A, N, R, X
N = io.read("*n")
local function DOPPIO() R = A * 2 + 1 end
X = 0
for I = 1, N do A = I % 100; DOPPIO(); X = X + R end
print("RIS", X)
