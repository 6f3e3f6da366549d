# The program's version block, read by the host build and by the Windows-only
# check build (runner/win/), so both compile the same resources.
set(LORVANS_PRODUCT_NAME "lorvans")
set(LORVANS_VERSION_TEXT "0.2.11+31")
set(LORVANS_VERSION_COMMAS "0,2,11,31")
# The installed program's identity (menu entry, icon and AppStream id), and the date of
# this version for its AppStream release entry.
set(LORVANS_DESKTOP_ID "com.lorvans.Lorvans")
set(LORVANS_RELEASE_DATE "2027-01-04")
