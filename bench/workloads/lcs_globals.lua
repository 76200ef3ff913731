-- True globals, as the T-Code has them: every variable global and every loop a while loop.
-- The table is one flat array indexed I*121+J, as the T-Code's two subscripts address it.
N = io.read("*n")
M = 120; X = 1; T = 0
L = {}; P = {}; Q = {}
I = 0
while I <= 121 * 121 do L[I] = 0; I = I + 1 end
K = 1
while K <= N do
  I = 1
  while I <= M do
    X = (X * 13 + 7) % 1009
    P[I] = X % 4
    X = (X * 13 + 7) % 1009
    Q[I] = X % 4
    I = I + 1
  end
  I = 1
  while I <= M do
    J = 1
    while J <= M do
      if P[I] == Q[J] then
        L[I * 121 + J] = L[(I - 1) * 121 + J - 1] + 1
      else
        if L[(I - 1) * 121 + J] >= L[I * 121 + J - 1] then
          L[I * 121 + J] = L[(I - 1) * 121 + J]
        else
          L[I * 121 + J] = L[I * 121 + J - 1]
        end
      end
      J = J + 1
    end
    I = I + 1
  end
  T = T + L[M * 121 + M]
  K = K + 1
end
print("RIS", T)
