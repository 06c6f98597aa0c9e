# Writes linalg_ref.txt: fixed matrices and a dataset in Kelvo's input
# syntax, with reference results computed by R (det, solve, chol, svd,
# eigen, dist, cor, cluster::daisy). Run: Rscript make_linalg_ref.R
library(cluster)
out <- file("linalg_ref.txt", "w")
num <- function(x) sprintf("%.17g", x)
mat <- function(name, m) {
  m <- as.matrix(m)
  rows <- apply(m, 1, function(r) paste(num(r), collapse = ","))
  cat(sprintf("matrix %s = (%s)\n", name, paste(rows, collapse = "\\")), file = out)
}
sca <- function(name, x) cat(sprintf("scalar %s = %s\n", name, num(x)), file = out)

A1 <- matrix(c(4, 2, 0.6, 2, 5, 1.5, 0.6, 1.5, 3), 3, byrow = TRUE)
A2 <- matrix(c(2, -1, 0, 3, 1, 3, 2, -2, 0.5, 0, 4, 1, -1, 2, 1, 5), 4, byrow = TRUE)
A3 <- matrix(c(1, 2, 3, 4, 5, 6.5, 7, 8, 10, -1, 0.5, 2, 3, -2, 1), 5, byrow = TRUE)
A4 <- crossprod(matrix(c(2, 1, 0, 1, 3, 1, 0, 1, 4, 1, 1, 1, 2, 0, 1, 5), 4))
for (nm in c("A1", "A2", "A4")) {
  A <- get(nm)
  mat(nm, A)
  sca(paste0("ref_det_", nm), det(A))
  sca(paste0("ref_tr_", nm), sum(diag(A)))
  mat(paste0("ref_inv_", nm), solve(A))
}
for (nm in c("A1", "A4")) mat(paste0("ref_chol_", nm), t(chol(get(nm))))
mat("A3", A3)
mat("ref_sv_A3", t(svd(A3)$d))
mat("ref_ev_A1", t(eigen(A1, symmetric = TRUE)$values))
ev <- eigen(A2)$values
ev <- ev[order(-Re(ev), -Im(ev))]
mat("ref_evre_A2", t(Re(ev)))
mat("ref_evim_A2", t(Im(ev)))

X <- data.frame(x1 = c(1, 4, 2, 7, 3, 5), x2 = c(2, 2, 5, 1, 0.5, 3),
                x3 = c(0.5, 3, 1, 2, 4, 6), b1 = c(1, 0, 1, 0, 1, 1),
                b2 = c(0, 0, 1, 1, 0, 1), b3 = c(1, 1, 0, 1, 0, 0))
cat("clear\ninput x1 x2 x3 b1 b2 b3\n", file = out)
write.table(X, out, row.names = FALSE, col.names = FALSE)
cat("end\n", file = out)
C <- as.matrix(X[, c("x1", "x2", "x3")])
B <- as.matrix(X[, c("b1", "b2", "b3")])
full <- function(d) as.matrix(d)
mat("ref_L2", full(dist(C)))
mat("ref_L1", full(dist(C, "manhattan")))
mat("ref_Linf", full(dist(C, "maximum")))
mat("ref_Canberra", full(dist(C, "canberra")))
mat("ref_L3", full(dist(C, "minkowski", p = 3)))
mat("ref_corr", cor(t(C)))
mat("ref_varcorr", cor(C))
mat("ref_Jaccard", 1 - full(dist(B, "binary")))
G <- X[, c("x1", "x2", "b1")]
mat("ref_Gower", full(daisy(G, metric = "gower")))
close(out)
