-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local A, B, C, N, S, T
N = io.read("*n")
A = {} B = {} C = {}
for I = 1, N do
  A[I] = {} B[I] = {} C[I] = {}
  for J = 1, N do A[I][J] = (I + J) % 10; B[I][J] = (I * J) % 10 end
end
for I = 1, N do
  for J = 1, N do
    S = 0
    for K = 1, N do S = S + A[I][K] * B[K][J] end
    C[I][J] = S
  end
end
T = 0
for I = 1, N do T = T + C[I][I] end
print("RIS", T)
