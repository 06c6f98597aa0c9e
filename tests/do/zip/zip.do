* Archives made by _zipfile pass unzip -t and unpack again with their
* folders; members never land outside the current directory.
! mkdir -p src/sub && printf 'alpha\n' > src/a.txt && printf 'beta\n' > src/sub/b.txt && printf 'one\n' > one.txt
_zipfile out.zip one.txt src
! unzip -t out.zip > unzip_t.txt 2>&1
_zipfile out.zip one.txt
_zipfile out.zip one.txt, overwrite level(0)
_zipfile out.zip
_zipfile out.zip nosuch.txt, overwrite
_zipfile out.zip one.txt src, overwrite level(9)
! mv src src_orig && printf 'changed\n' > one.txt
_unzipfile out
! cat one.txt && diff -r src src_orig && echo same folders
_unzipfile out.zip one.txt, overwrite
! cat one.txt
_unzipfile out.zip nothere
_unzipfile nosuch
* A password protects the members.
_zipfile secret.zip src/a.txt, password(pw)
! unzip -t -P pw secret.zip; unzip -t -P wrong secret.zip | tail -n 1
! rm -r src
_unzipfile secret.zip, password(wrong)
_unzipfile secret.zip, password(pw)
! cat src/a.txt
* Nested folders are made; execute permission is kept.
_unzipfile tree.zip
! ls -l tool.sh | cut -c1-10; test -d a/empty && echo "a/empty made"
* Names that climb out, absolute names and a folder that is a link are
* refused.
! mkdir -p ../outside && ln -s ../outside link
_unzipfile slip.zip
! ls ../outside | wc -l; ls .. | grep -c evil; ls /tmp | grep -c kelvo_zip_absolute_evil
