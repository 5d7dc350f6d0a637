# Tiny cells of each level (level:lines:points), made by harlune-sample: small enough to fuzz
# quickly, yet whole cells, so that mutations reach past the header checks
# into the data area, the conversion and the writer.
set(HARLUNE_FUZZ_SEED_SHAPES
  0:1:1 0:2:3
  1:2:1201 1:3:1201 1:1:1201 1:2:1200 1:3:5
  2:1:2 2:3:7)

# Adds `target`, built with ALL, which writes the seed cells into `folder`.
function(harlune_fuzz_seeds target folder)
  set(seeds)
  foreach(level_lines_points IN LISTS HARLUNE_FUZZ_SEED_SHAPES)
    string(REPLACE ":" ";" shape ${level_lines_points})
    list(GET shape 0 level)
    list(GET shape 1 lines)
    list(GET shape 2 points)
    set(seed ${folder}/level${level}-${lines}x${points}.dt${level})
    add_custom_command(
      OUTPUT ${seed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND harlune-sample ${seed} --level ${level} --lines ${lines} --points ${points}
      DEPENDS harlune-sample
      VERBATIM)
    list(APPEND seeds ${seed})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${seeds})
endfunction()
