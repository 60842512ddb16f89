% mod
c4 d e f | c d ] f /
