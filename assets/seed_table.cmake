# cmake -DFROM=stock -DTO=table -P seed_table.cmake: copies the stock
# high-score table to TO only when TO does not exist. A table that exists
# (even one the game cannot read) is the player's and is left alone.
if(EXISTS "${TO}" OR IS_SYMLINK "${TO}")
  return()
endif()
# Copied beside and renamed, so an interrupted build never leaves half a table.
file(COPY_FILE "${FROM}" "${TO}.seed")
file(RENAME "${TO}.seed" "${TO}")
