-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local N
N = io.read("*n")
f = io.open("USCITA.TXT", "w")
for I = 1, N do f:write("RIGA NUMERO ", I, " \r\n") end
f:close()
print("RIS", N)
