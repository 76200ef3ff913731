-- True globals, as the T-Code has them: every variable global and every loop a while loop.
-- Every line of DATI.TXT ends in CR LF: its length without the CR is #R - 1.
N = io.read("*n")
L = 0 T = 0
F = io.open("DATI.TXT", "r")
R = F:read("*l")
while R do L = L + 1; T = T + #R - 1; R = F:read("*l") end
F:close()
print("RIS", L, T)
