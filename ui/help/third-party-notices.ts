// The notices of outside material the program ships, word for word as their
// licences ask. Shown under the about box's third-party tab in every language.

export const THIRD_PARTY_NOTICES = `Thread colour charts (AMANN Isacord 40, Gunold SULKY 40)

The colour rows of the two thread catalogues were taken from the file
thread-color.c of libembroidery (https://github.com/Embroidermodder/libembroidery,
revision 140f39d6311a5bfd47c975dfb9e1f5bedf4ea865). Only data rows were taken;
they were rewritten as JSON lists sorted by thread code.

This file is part of libembroidery.

Copyright 2018-2022 The Embroidermodder Team
Licensed under the terms of the zlib license.

zlib/libpng License

Copyright (c) \`2018-2021\` \`Embroidermodder and Josh Varga\`

This software is provided 'as-is', without any express or implied warranty. In
no event will the authors be held liable for any damages arising from the use of
this software.

Permission is granted to anyone to use this software for any purpose, including
commercial applications, and to alter it and redistribute it freely, subject to
the following restrictions:

1.  The origin of this software must not be misrepresented; you must not claim
    that you wrote the original software. If you use this software in a product,
    an acknowledgment in the product documentation would be appreciated but is
    not required.

2.  Altered source versions must be plainly marked as such, and must not be
    misrepresented as being the original software.

3.  This notice may not be removed or altered from any source distribution.
`;
