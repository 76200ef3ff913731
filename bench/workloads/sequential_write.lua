-- With locals; the benchmark removes "local " to get the form of the T-Code (globals).
local N
N = io.read("*n")
f = io.open("USCITA.TXT", "w")
for I = 1, N do f:write("RIGA NUMERO ", I, " \r\n") end
f:close()
print("RIS", N)
