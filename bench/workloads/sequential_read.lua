-- With locals; the benchmark removes "local " to get the form of the T-Code (globals).
local L, N, R, T
N = io.read("*n")
L = 0 T = 0
for R in io.lines("DATI.TXT") do
  R = R:gsub("\r$", "")
  L = L + 1; T = T + #R
end
print("RIS", L, T)
