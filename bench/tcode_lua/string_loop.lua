-- Building a string a character at a time, emptied every 200 characters.
N = tonumber(arg[1])
S = ""
T = 0
I = 1
::body::
S = S .. string.char(65 + I - math.floor(I / 26) * 26)
if #S >= 200 then T = T + #S; S = "" end
I = I + 1
if (I <= N and 1 >= 0) or (I >= N and 1 < 0) then goto body end
print(T)
