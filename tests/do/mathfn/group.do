* group() divides the in range into nearly equal groups.
set obs 10
generate g = group(3)
display g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10]
generate z = group(0)
display z[1], z[10]
generate one = group(-5) in 4
display one[4], one[5]
