-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
T = "IL GATTO NERO SALTA SUL TETTO ROSSO DELLA CASA VECCHIA DI NONNA PINA "
C = 0; L = 0; M = ""; R = ""
K = 1
while K <= N do
  P = 1
  Q = string.find(T, " ", P, true) or 0
  while Q > 0 do
    W = string.sub(T, P, Q - 1)
    C = C + 1
    if W > M then M = W end
    if string.sub(W, 1, 1) == "S" then L = L + #W end
    R = R .. string.sub(W, 1, 1)
    P = Q + 1
    Q = string.find(T, " ", P, true) or 0
  end
  if #R >= 120 then R = string.sub(R, -12) end
  K = K + 1
end
print("RIS", C, L, M, #R, R)
