% mod
\\def\modmacro{}\ 
