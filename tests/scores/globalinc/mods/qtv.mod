% settings of the house
\\def\modmacro{}\ 
