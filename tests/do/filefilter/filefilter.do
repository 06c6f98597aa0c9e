* filefilter replaces byte sequences left to right without overlap, also
* across its reads, and converts between ASCII and EBCDIC.
! printf 'one\r\ntwo\r\nthree\r\n' > crlf.txt
filefilter crlf.txt lf.txt, from(\013d\010d) to(\010d)
return list
filefilter crlf.txt lf2.txt, from(\W) to(\U)
! cmp lf.txt lf2.txt && od -c lf.txt | head -n 2
! printf 'aaaa' > a4.txt
filefilter a4.txt out.txt, from(aa) to(b)
display r(occurrences)
! cat out.txt
* A match cut by the read boundary at 3072 bytes, and growth past the
* buffer.
! head -c 3071 /dev/zero | tr '\0' x > straddle.txt && printf 'abz' >> straddle.txt
filefilter straddle.txt out.txt, from(ab) to(<\Q\BS\LQ\RQ\$>) replace
! tail -c 12 out.txt; echo
filefilter straddle.txt out.txt, from(x) to(xyz) replace
display r(occurrences) " " r(bytes_from) " " r(bytes_to)
! wc -c < out.txt; rm straddle.txt
filefilter a4.txt out.txt, from() to(b) replace
! cmp a4.txt out.txt && echo copied
* Every byte value through EBCDIC and back.
! LC_ALL=C awk 'BEGIN { for (i = 0; i < 256; i++) printf "%c", i }' > all.bin
filefilter all.bin ebcdic.bin, ascii2ebcdic
return list
filefilter ebcdic.bin back.bin, ebcdic2ascii
display r(occurrences)
! cmp all.bin back.bin && echo restored
! printf '[!]|' > marks.txt
filefilter marks.txt e.bin, ascii2ebcdic
! od -An -tx1 e.bin
filefilter marks.txt alt.bin, ascii2altebcdic
! od -An -tx1 alt.bin
display r(bytes_from)
* Refusals.
filefilter marks.txt e.bin, ascii2ebcdic ebcdic2ascii replace
filefilter marks.txt e.bin, ascii2ebcdic from(a) replace
filefilter marks.txt e.bin, to(a) replace
filefilter marks.txt e.bin, from(a) replace
filefilter marks.txt e.bin, from(\256d) to(a) replace
filefilter marks.txt e.bin, from(\1ah) to(a) replace
filefilter marks.txt e.bin, from(\x) to(a) replace
filefilter marks.txt e.bin, from(\B) to(a) replace
filefilter nosuch.txt e.bin, from(a) to(b)
filefilter marks.txt e.bin, from(a) to(b)
* The output may not be the input, by name or through a link.
filefilter marks.txt marks.txt, from(!) to(?) replace
! ln -s marks.txt link.txt
filefilter marks.txt link.txt, from(!) to(?) replace
! ln marks.txt hard.txt
filefilter marks.txt hard.txt, from(!) to(?) replace
! cat marks.txt; echo
