-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local N, X
N = io.read("*n")
X = 0
for I = 1, N do X = X + I * 2 end
print("RIS", X)
