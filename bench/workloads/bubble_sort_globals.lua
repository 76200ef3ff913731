-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
A = {}
X = 1
I = 1
while I <= N do X = (X * 13 + 7) % 1009; A[I] = X * 10 + I % 10; I = I + 1 end
I = 1
while I <= N - 1 do
  J = 1
  while J <= N - I do
    if A[J] > A[J + 1] then T = A[J]; A[J] = A[J + 1]; A[J + 1] = T end
    J = J + 1
  end
  I = I + 1
end
print("RIS", A[1], A[math.floor(N / 2)], A[N])
