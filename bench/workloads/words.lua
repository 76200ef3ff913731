-- With locals: the idiomatic Lua form (its globals form is NAME_globals.lua).
local n = io.read("*n")
local t = "IL GATTO NERO SALTA SUL TETTO ROSSO DELLA CASA VECCHIA DI NONNA PINA "
local c, l, m, r = 0, 0, "", ""
local find, sub = string.find, string.sub
for k = 1, n do
  local p = 1
  local q = find(t, " ", p, true)
  while q do
    local w = sub(t, p, q - 1)
    c = c + 1
    if w > m then m = w end
    if sub(w, 1, 1) == "S" then l = l + #w end
    r = r .. sub(w, 1, 1)
    p = q + 1
    q = find(t, " ", p, true)
  end
  if #r >= 120 then r = sub(r, -12) end
end
print("RIS", c, l, m, #r, r)
