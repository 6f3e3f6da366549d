# The program's version block, read by the host build and by the Windows-only
# check build (runner/win/), so both compile the same resources.
set(LORVANS_PRODUCT_NAME "lorvans")
set(LORVANS_VERSION_TEXT "0.2.11+31")
set(LORVANS_VERSION_COMMAS "0,2,11,31")
