import { Text, Title } from '@mantine/core';
import { useTexts } from '../../../i18n/useTexts';
import { Icon, type IconName } from '../../../kit/icons';

const FEATURES: { icon: IconName; text: string }[] = [
  { icon: 'rocket', text: 'auth.feature1' },
  { icon: 'document', text: 'auth.feature2' },
  { icon: 'connected', text: 'auth.feature3' },
];

/** The decorative left half of the sign-in screen. */
export function HeroPanel() {
  const { t } = useTexts();
  return (
    <section className="ys-hero" aria-hidden={false}>
      <div className="ys-hero__disc" aria-hidden="true" />
      <div className="ys-hero__brand">
        <img src="./corvane-logo.svg" alt="" width={36} height={36} />
        <Title order={1} className="ys-hero__name">
          {t('app.fullName')}
        </Title>
      </div>
      <div className="ys-hero__body">
        <Title order={2} className="ys-hero__title">
          {t('auth.heroTitle')}
        </Title>
        <Text className="ys-hero__sub">{t('auth.heroSub')}</Text>
        <div className="ys-hero__chips">
          {FEATURES.map((feature) => (
            <span className="ys-hero__chip" key={feature.text}>
              <Icon name={feature.icon} size={16} />
              {t(feature.text)}
            </span>
          ))}
        </div>
      </div>
      <Text className="ys-hero__foot" size="xs">
        VELK Corvane · {t('app.tagline')}
      </Text>
    </section>
  );
}
