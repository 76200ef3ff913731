-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
C = 0
Y = 0
while Y <= N - 1 do
  B = Y * 2 / N - 1
  X = 0
  while X <= N - 1 do
    A = X * 3 / N - 2
    U = 0; V = 0; K = 0
    while K < 50 and U * U + V * V < 4 do
      W = U * U - V * V + A
      V = 2 * U * V + B
      U = W
      K = K + 1
    end
    C = C + K
    X = X + 1
  end
  Y = Y + 1
end
print("RIS", C)
