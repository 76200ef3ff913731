-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local N
N = io.read("*n")
for I = 1, N do io.write("RIGA ", I, " DI ", N, "\n") end
print("RIS", N)
