-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
F = {}
M = 10000; C = 0
K = 1
while K <= N do
  I = 2
  while I <= M do F[I] = 0; I = I + 1 end
  I = 2
  while I <= M do
    if F[I] == 0 then
      C = C + 1
      J = I * I
      while J <= M do F[J] = 1; J = J + I end
    end
    I = I + 1
  end
  K = K + 1
end
print("RIS", C)
