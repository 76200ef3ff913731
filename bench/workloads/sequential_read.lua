-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local L, N, R, T
N = io.read("*n")
L = 0 T = 0
-- every line of DATI.TXT ends in CR LF: its length without the CR is #R - 1
for R in io.lines("DATI.TXT") do L = L + 1; T = T + #R - 1 end
print("RIS", L, T)
