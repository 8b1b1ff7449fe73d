function [width, height] = png_header(file)
  % PNG_HEADER  Check that FILE begins as a PNG file must: the 8-byte
  % signature, then the IHDR chunk of 13 bytes with a matching CRC. Returns
  % the image size; fails with a message naming what is wrong.
  fid = fopen(file, "r");
  if fid < 0
    error("png_header: %s cannot be opened", file);
  end
  bytes = fread(fid, 33, "uint8")';
  fclose(fid);
  if numel(bytes) < 33
    error("png_header: %s is too short for a PNG file", file);
  end
  if ! isequal(bytes(1:8), [137 80 78 71 13 10 26 10])
    error("png_header: %s does not begin with the PNG signature", file);
  end
  if ! isequal(bytes(9:12), [0 0 0 13]) || ! isequal(char(bytes(13:16)), "IHDR")
    error("png_header: the first chunk of %s is not a 13-byte IHDR", file);
  end
  if crc32(bytes(13:29)) != sum(bytes(30:33) .* 256 .^ (3:-1:0))
    error("png_header: the IHDR CRC of %s does not match", file);
  end
  width = sum(bytes(17:20) .* 256 .^ (3:-1:0));
  height = sum(bytes(21:24) .* 256 .^ (3:-1:0));
  if width == 0 || height == 0
    error("png_header: %s has an empty image", file);
  end
end

function crc = crc32(bytes)
  crc = uint32(4294967295);
  polynomial = uint32(3988292384);   % 0xEDB88320
  for b = bytes
    crc = bitxor(crc, uint32(b));
    for k = 1:8
      if bitand(crc, 1)
        crc = bitxor(bitshift(crc, -1), polynomial);
      else
        crc = bitshift(crc, -1);
      end
    end
  end
  crc = double(bitxor(crc, uint32(4294967295)));
end
