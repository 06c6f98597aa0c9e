* Weibull, exponential, logistic and inverse Gaussian functions, the
* bivariate normal, the Gauss hypergeometric function and the Bessel
* polynomial logs.
display weibull(2, 1, 0), weibulltail(2, 1, 0), weibulltail(2, 1, 1, 0.5), weibullphtail(2, 1, 1, 0.5), weibull(2, 1, 1, 0.5)
display weibullden(0.5, 1, 0), weibullden(1, 2, 0), weibullden(3, 1, 0), weibullphden(1, 2, 0)
display %20.16g weibull(2, 3, 1, 2.5) %20.16g weibullden(2, 3, 1, 2.5) %20.16g invweibull(2, 3, 1, 0.3)
display invweibull(2, 1, 0), invweibull(2, 1, 1), invweibull(0, 1, 0.5), weibull(2, -1, 1), weibull(2, 1, .)
display weibull(1, 2, 3) == exponential(2, 3), abs(weibullph(1, 0.5, 3) - exponential(2, 3)) < 1e-16
display exponential(2, -1), invexponential(2, 0), invexponentialtail(2, 1), %20.16g exponential(1, 1e-3)
display %20.16g 1 - exp(-0.001) %20.16g invexponential(2, 0.3) %20.16g exponentialden(2, 3)
display logistic(1) == logistic(0, 1, 1), invlogistic(0.5), invlogistic(1e-309), logistic(0, 0, 1), %20.16g logisticden(2, 0.5, 1)
display %20.16g igaussian(1, 2, 1.5) %20.16g igaussiantail(1, 2, 1.5) %20.16g igaussianden(1, 2, 1.5)
display igaussian(1, 2, 0), igaussiantail(1, 2, -1), igaussianden(-1, 2, 0), lnigaussianden(1, 2, 0), igaussian(0, 2, 1)
display %20.16g invigaussian(1, 2, 0.5) %20.16g invigaussiantail(1, 2, 0.5) %20.16g lnigaussianden(1, 2, 1.5)
display invigaussian(1, 1e8, 0.5) < ., invigaussian(1, 1.0000001e8, 0.5), invigaussian(1, 2, 1e-10), lnigammaden(1, 1, 1), lnigammaden(1, 1, 1e-301)
display binormal(0, 0, 0), %20.16g binormal(0, 0, 0.5) %20.16g binormal(1, 2, 0.3) %20.16g binormal(-1, 0.5, -0.7)
display %20.16g binormal(2, -2, 0.2) %20.16g binorm(1, 2, 1) - normal(1) %20.16g binormal(1, 2, -1) - (normal(1) + normal(2) - 1)
display binormal(-9, 2, 0.3), binormal(1, -0.5, -1), binormal(1, 2, 1.0000001), binormal(., 1, 0)
display _hyp2f1(0), %20.15g _hyp2f1(0.5) %20.15g _hyp2f1(1) %20.15g _hyp2f1(0.99) %20.15g _hyp2f1(0.9999)
display %20.15g _hyp2f1(-0.7) %20.15g _hyp2f1(-3), _hyp2f1(1.0000001), _hyp2f1(.)
display _lnbk(0.5, 0), _dibk(0.5, 1), _tribk(0.5, 1.9), %20.16g _lnbk(0.5, 2.7) - ln(1.5) %20.16g _tribk(0.5, 2.7)
display _lnbk(0, 5), _dibk(0, 5), %20.16g _lnbk(1, 3) - ln(7) %20.16g _dibk(1, 3) - 9/7
display _lnbk(0, 65536), _dibk(0, 65536), _lnbk(1, 65536.5), _lnbk(-0.1, 3), _lnbk(1, -1)
