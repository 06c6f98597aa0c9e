* Commands whose windowed forms open windows, in the console program.
view help describe
view
_gedi anything
_sedi
