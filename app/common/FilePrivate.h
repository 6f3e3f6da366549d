#pragma once
// Names private to one source file. A unity build compiles several sources as one, where
// their anonymous namespaces are a single namespace; the build defines LORVANS_UNITY_ID to
// a name of each source's own, so helpers kept in
//     namespace { namespace LORVANS_UNITY_ID { ... } }
// and used as LORVANS_UNITY_ID::helper() never meet another source's helper of that name.
// A source compiled alone needs no such name.

#ifndef LORVANS_UNITY_ID
#define LORVANS_UNITY_ID file_private
#endif
