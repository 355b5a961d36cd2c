# JUCE 7.0.5's VST3 wrapper on Linux lets go of the host's run loop for every
# open editor of the plug-in when one of them closes (hosts hand every view
# the same run loop), and the others freeze. Until the JUCE found has the fix
# (later releases remove only the closing view's registration), the plug-in
# compiles a copy of the wrapper's module made in the build tree with
# juce-7.0.5-vst3-run-loop.patch applied. Any other JUCE stops the configure
# here: then drop this file and its include.
#
# Only Linux compiles the code the patch mends; other systems build JUCE's
# wrapper as it is.

function(sorvanel_use_patched_vst3_wrapper)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT TARGET juce_audio_plugin_client_VST3)
        return()
    endif()

    set(module juce_audio_plugin_client)
    set(original "${JUCE_MODULES_DIR}/${module}")
    set(wrapper "VST3/juce_VST3_Wrapper.cpp")
    set(patch_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce-7.0.5-vst3-run-loop.patch")
    set(copy_root "${CMAKE_BINARY_DIR}/patched-juce")
    set(copy "${copy_root}/${module}")
    set(stamp "${copy_root}/${module}.stamp")

    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${patch_file}" "${original}/${wrapper}")

    # The copy is made again only when the wrapper, the patch or this step
    # changed, so a re-configure does not rebuild the wrapper.
    file(SHA256 "${original}/${wrapper}" original_hash)
    file(SHA256 "${patch_file}" patch_hash)
    file(SHA256 "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" step_hash)
    set(wanted "${original_hash} ${patch_hash} ${step_hash}")
    set(made "")
    if(EXISTS "${stamp}" AND EXISTS "${copy}/${wrapper}")
        file(READ "${stamp}" made)
    endif()

    if(NOT made STREQUAL wanted)
        find_program(SORVANEL_PATCH_PROGRAM patch)
        if(NOT SORVANEL_PATCH_PROGRAM)
            message(FATAL_ERROR "The program patch is needed to mend JUCE's VST3 wrapper (Debian package patch).")
        endif()

        # The two files on the way to the patched one are copies; everything
        # else links to Debian's, so a header reached both through the copy
        # and through the include path stays one file to the compiler.
        set(copied "juce_audio_plugin_client_VST3.cpp" "${wrapper}")
        file(REMOVE_RECURSE "${copy}")
        file(REMOVE "${stamp}")
        file(GLOB entries RELATIVE "${original}" "${original}/*" "${original}/VST3/*")
        file(MAKE_DIRECTORY "${copy}/VST3")
        foreach(entry IN LISTS entries)
            if(entry IN_LIST copied)
                get_filename_component(folder "${copy}/${entry}" DIRECTORY)
                file(COPY "${original}/${entry}" DESTINATION "${folder}")
            elseif(NOT entry STREQUAL "VST3")
                file(CREATE_LINK "${original}/${entry}" "${copy}/${entry}" SYMBOLIC)
            endif()
        endforeach()
        execute_process(
            COMMAND "${SORVANEL_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch
                    --reject-file=- -p1 -d "${copy}" -i "${patch_file}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${copy}")
            message(FATAL_ERROR
                "${patch_file} does not apply to ${original}/${wrapper} "
                "(it is written for JUCE 7.0.5; found JUCE ${JUCE_VERSION}):\n${output}")
        endif()
        file(WRITE "${stamp}" "${wanted}")
    endif()

    # The wrapper target lists the module's VST3 source; it takes the copy's.
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    set(patched_sources "")
    foreach(source IN LISTS sources)
        string(REPLACE "${original}/" "${copy}/" patched "${source}")
        list(APPEND patched_sources "${patched}")
    endforeach()
    if(patched_sources STREQUAL sources)
        message(FATAL_ERROR "juce_audio_plugin_client_VST3 compiles no source of ${original}: nothing to patch")
    endif()
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${patched_sources}")
endfunction()
