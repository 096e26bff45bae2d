// The name and initials the header avatar shows.
interface AvatarSource {
  profileName?: string | null;
  metadataName?: unknown;
  email?: string | null;
}

export function avatarName({ profileName, metadataName, email }: AvatarSource): string {
  if (profileName) return profileName;
  if (typeof metadataName === 'string' && metadataName) return metadataName;
  if (email) return email.split('@')[0] ?? '';
  return '';
}

export function initials(name: string): string {
  return Array.from(name).slice(0, 2).join('').toUpperCase();
}
