-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local D, F, M, N, P, Q
N = io.read("*n")
P = {} Q = {}
local function FIBO()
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
