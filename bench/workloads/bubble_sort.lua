-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local A, N, T, X
N = io.read("*n")
A = {}
X = 1
for I = 1, N do X = (X * 13 + 7) % 1009; A[I] = X * 10 + I % 10 end
for I = 1, N - 1 do
  for J = 1, N - I do
    if A[J] > A[J + 1] then T = A[J]; A[J] = A[J + 1]; A[J + 1] = T end
  end
end
print("RIS", A[1], A[math.floor(N / 2)], A[N])
