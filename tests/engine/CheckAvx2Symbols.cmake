# Fails when an object of the AVX2 runs defines a weak symbol (an inline
# function or a template instance) that names nothing of the namespace avx2:
# the baseline objects may define the same symbol, the linker keeps one copy
# for every caller, and the baseline path could then run AVX2 code.
#   cmake -DNM=nm "-DOBJECTS=a.o;b.o" -P CheckAvx2Symbols.cmake
# Handed no object, it fails rather than pass having checked nothing.
if(NOT OBJECTS)
    message(FATAL_ERROR "no AVX2 object given (-DOBJECTS=...): nothing was checked")
endif()

set(shared "")
foreach(object IN LISTS OBJECTS)
    execute_process(COMMAND ${NM} -C --defined-only ${object}
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${object}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    foreach(line IN LISTS lines)
        # Weak code or data (W, V, u); the personality routine's reference is
        # the runtime's own.
        if(line MATCHES "^[0-9a-f]* [WVu] (.*)$")
            set(name "${CMAKE_MATCH_1}")
            # A name with an avx2 entity anywhere in it is one of a kind.
            if(NOT name MATCHES "avx2::|^DW\\.ref\\.")
                list(APPEND shared "${object}: ${name}")
            endif()
        endif()
    endforeach()
endforeach()

if(shared)
    list(JOIN shared "\n  " listing)
    message(FATAL_ERROR "AVX2 objects define weak symbols the baseline may share:\n  ${listing}")
endif()
list(LENGTH OBJECTS count)
message(STATUS "${count} AVX2 objects define nothing outside namespace avx2")
