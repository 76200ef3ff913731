-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local A, B, N, V, W
N = io.read("*n")
V = {} W = {}
for K = 0, 50 do V[K] = 0; W[K] = 0 end
local function SOMMA()
  for K = 0, 50 do B[K] = A[K] + 1 end
end
-- the T-Code copies the arrays in and out of the parameter arrays
A = {} B = {}
for I = 1, N do
  for K = 0, 50 do A[K] = V[K] end
  SOMMA()
  for K = 0, 50 do W[K] = B[K] end
  for K = 0, 50 do A[K] = W[K] end
  SOMMA()
  for K = 0, 50 do V[K] = B[K] end
end
print("RIS", V[0], W[50])
