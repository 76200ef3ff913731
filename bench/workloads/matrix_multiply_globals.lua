-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
A = {} B = {} C = {}
I = 1
while I <= N do
  A[I] = {} B[I] = {} C[I] = {}
  J = 1
  while J <= N do A[I][J] = (I + J) % 10; B[I][J] = (I * J) % 10; J = J + 1 end
  I = I + 1
end
I = 1
while I <= N do
  J = 1
  while J <= N do
    S = 0
    K = 1
    while K <= N do S = S + A[I][K] * B[K][J]; K = K + 1 end
    C[I][J] = S
    J = J + 1
  end
  I = I + 1
end
T = 0
I = 1
while I <= N do T = T + C[I][I]; I = I + 1 end
print("RIS", T)
