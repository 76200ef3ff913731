-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local C, N, S
N = io.read("*n")
S = ""
for I = 1, N do S = S .. string.char(65 + ((I % 26) * 7) % 26) end
C = 0
for K = 1, 10 do
  for I = 1, #S do
    if string.sub(S, I, I) == "A" then C = C + 1 end
  end
end
print("RIS", C)
