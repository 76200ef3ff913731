-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
A = {}
A[0] = 0
X = 1
I = 1
while I <= N do X = (X * 13 + 7) % 1009; A[I] = X * 10 + I % 10; I = I + 1 end
I = 2
while I <= N do
  V = A[I]
  J = I - 1
  while J > 0 and A[J] > V do
    A[J + 1] = A[J]
    J = J - 1
  end
  A[J + 1] = V
  I = I + 1
end
print("RIS", A[1], A[math.floor(N / 2)], A[N])
