# no_network.cpp's getaddrinfo and connect exported from `target`'s
# executable: without that, GDAL's libcurl would resolve them in the C
# library and reach the network unseen.
function(harlune_export_no_network target)
  target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=getaddrinfo
                      -Wl,--export-dynamic-symbol=connect)
endfunction()
