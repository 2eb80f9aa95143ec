# Plays the demo twice in separate fixed-step `ruvo run --state-hash` processes, the second with
# the resource worker slowed, and checks that both print the same battle state hash on every
# frame and end the battle the same way.
# Inputs: RUVO, GAME, DATA (a folder prefix for the two persistent folders).

function(play name delay out_hashes out_outcome)
  file(REMOVE_RECURSE ${DATA}-${name})
  execute_process(
    COMMAND ${RUVO} run --strict --state-hash --asset-delay-ms ${delay}
            --data-dir ${DATA}-${name} ${GAME}
    OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE code TIMEOUT 120)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "run ${name} ended with ${code}:\n${stderr}")
  endif()
  string(REGEX MATCHALL "state-hash [^\n]*" hashes "${stdout}")
  string(REGEX MATCH "battle: (won|lost)[^\n]*" outcome "${stderr}${stdout}")
  set(${out_hashes} "${hashes}" PARENT_SCOPE)
  set(${out_outcome} "${outcome}" PARENT_SCOPE)
endfunction()

play(plain 0 first first_outcome)
play(slowed 20 second second_outcome)

list(LENGTH first count)
if(count LESS 60)
  message(FATAL_ERROR "too few state-hash lines (${count}) to compare a battle")
endif()
list(GET first -1 final)
if(NOT final MATCHES "^state-hash final: [0-9a-f]+$")
  message(FATAL_ERROR "the run did not end with a final state hash: '${final}'")
endif()
# A hash that never changes would compare equal and prove nothing.
set(distinct ${first})
list(REMOVE_DUPLICATES distinct)
list(LENGTH distinct distinctCount)
if(distinctCount LESS 10)
  message(FATAL_ERROR "the battle state hash barely changes (${distinctCount} values)")
endif()
if(NOT first STREQUAL second)
  foreach(i RANGE 0 ${count})
    list(GET first ${i} a)
    list(GET second ${i} b)
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "the runs part at line ${i}: '${a}' against '${b}'")
    endif()
  endforeach()
  message(FATAL_ERROR "the slowed run printed a different number of state-hash lines")
endif()
if(first_outcome STREQUAL "" OR NOT first_outcome STREQUAL second_outcome)
  message(FATAL_ERROR "outcomes differ: '${first_outcome}' against '${second_outcome}'")
endif()
message(STATUS "${count} identical state-hash lines; ${first_outcome}")
