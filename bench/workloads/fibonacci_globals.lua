-- True globals, as the T-Code has them: every variable global and every loop a while loop.
N = io.read("*n")
P = {} Q = {}
function FIBO()
  if M < 2 then F = M
  else
    D = D + 1; P[D] = M
    M = M - 1; FIBO(); Q[D] = F
    M = P[D] - 2; FIBO(); F = F + Q[D]
    D = D - 1
  end
end
D = 0
M = N; FIBO()
print("RIS", F)
