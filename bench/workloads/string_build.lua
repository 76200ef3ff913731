-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local N, S, T
N = io.read("*n")
S = "" T = 0
for I = 1, N do
  S = S .. string.char(65 + I % 26)
  if #S >= 200 then T = T + #S; S = "" end
end
print("RIS", T + #S)
